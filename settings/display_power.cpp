#include "settings/display_power.h"

void SetDisplayPower(BOOL) {}
