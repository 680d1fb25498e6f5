// Looking up registered window classes.
#pragma once

#include <memory>
#include <string_view>

#include "user/user_state.h"

namespace gyrola::device {

/// Whether two names are equal ignoring ASCII case. Class names and titles are plain English;
/// other letters compare exactly.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

/// The class named by `name` (a text, or an atom made with MAKEINTRESOURCEW); null if none.
std::shared_ptr<const WindowClass> FindClass(const UserState& user, LPCWSTR name);

}  // namespace gyrola::device
