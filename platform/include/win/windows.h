// The whole device API for the player.
#pragma once

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/media.h"
#include "win/registry.h"
#include "win/resource.h"
#include "win/shell.h"
#include "win/sound.h"
#include "win/strsafe.h"
#include "win/types.h"
#include "win/user.h"
