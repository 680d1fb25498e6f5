#include "nav/views.h"

void ShowNowPlaying() {}
void ShowList() {}
void ShowAbout() {}
void HideAbout() {}

void ShowMainMenu(HWND, LPCWSTR) {}
void ShowSettingsMenu(HWND, int) {}
void ShowSkinsMenu(HWND, int) {}

void MainMenuActivate(HWND, int) {}
void SettingsActivate(HWND, int) {}
void SkinsActivate(HWND, int) {}

void OnCenterButton() {}
void OnMenuButton() {}
