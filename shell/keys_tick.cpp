#include "shell/keys_tick.h"

void OnKeyDown(WPARAM) {}

void OnTick() {}

void OnActivate(WPARAM) {}

void OnListFocus() {}
