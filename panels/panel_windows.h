// The five panel windows of the LCD area: their classes, windows and window procedures.
#pragma once

#include "win/windows.h"

// Each registers its panel class and creates its one window as a child of hwndMain.
void CreateStatusPanel(HINSTANCE hInst);
void CreateScrollPanel(HINSTANCE hInst);
void CreateTrackPanel(HINSTANCE hInst);
void CreatePlayPanel(HINSTANCE hInst);
void CreateAboutPanel(HINSTANCE hInst);

// Erase with skinBrush, paint through the panel's painter, else the default handling.
LRESULT CALLBACK StatusWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PlayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK AboutWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
