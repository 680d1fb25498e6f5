// Reading the list box and the LCD windows back in the navigation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/views.h"
#include "player_device.h"

namespace gyrola::test {

inline HWND Lcd(int id) {
    return GetDlgItem(g_app.hwndMain, id);
}

inline std::u16string ListText(int index) {
    WCHAR text[300] = {};
    SendMessageW(Lcd(IDC_LIST), LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text));
    return text;
}

inline std::vector<std::u16string> ListTexts() {
    std::vector<std::u16string> texts;
    const int count = static_cast<int>(SendMessageW(Lcd(IDC_LIST), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) texts.push_back(ListText(i));
    return texts;
}

inline int ListSelection() {
    return static_cast<int>(SendMessageW(Lcd(IDC_LIST), LB_GETCURSEL, 0, 0));
}

inline void Select(int index) {
    SendMessageW(Lcd(IDC_LIST), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The index of the entry whose text is exactly `text`, or -1.
inline int IndexOf(const std::u16string& text) {
    const auto texts = ListTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) return static_cast<int>(i);
    }
    return -1;
}

inline std::u16string Title() {
    return g_app.titleText;
}

// The centre and MENU buttons of `player`, each with what it queues handled.
inline void Center(PlayerDevice& player) {
    OnCenterButton();
    player.Pump();
}
inline void Menu(PlayerDevice& player) {
    OnMenuButton();
    player.Pump();
}
// Selects the entry whose text is exactly `text` and presses the centre button.
inline void Choose(PlayerDevice& player, const std::u16string& text) {
    const int index = IndexOf(text);
    ASSERT_GE(index, 0) << "no entry " << std::string(text.begin(), text.end());
    Select(index);
    Center(player);
}

// A player on the headless device, driven by its centre and MENU buttons.
class NavTest : public ::testing::Test {
  protected:
    void Center() { test::Center(player); }
    void Menu() { test::Menu(player); }
    void Choose(const std::u16string& text) { test::Choose(player, text); }

    PlayerDevice player;
};

}  // namespace gyrola::test
