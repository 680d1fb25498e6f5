// Views of the LCD area, the three menus, and the centre and MENU buttons.
#pragma once

#include "win/windows.h"

void ShowNowPlaying();
void ShowList();
void ShowAbout();
void HideAbout();

// Fills `list` with the main menu and selects the first entry starting with `selectText`.
void ShowMainMenu(HWND list, LPCWSTR selectText);
// Fills `list` with the settings menu and selects entry `selectIndex`.
void ShowSettingsMenu(HWND list, int selectIndex);
// Fills `list` with the skins menu and selects entry `selectIndex`.
void ShowSkinsMenu(HWND list, int selectIndex);

// Carry out the entry `index` of the menu that `list` holds.
void MainMenuActivate(HWND list, int index);
void SettingsActivate(HWND list, int index);
void SkinsActivate(HWND list, int index);

// The centre button and the MENU button, for the current view and list mode.
void OnCenterButton();
void OnMenuButton();
