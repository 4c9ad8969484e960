// The launcher's pictures: loaded by the frame loop at set-up and freed when
// the loop ends; empty (id 0) when missing. The panels and views draw them.
#pragma once

#include "launcher/shell/kit/pictures/textures.h"

extern LauncherTexture g_boxart;
extern LauncherTexture g_fixed_controller;
extern LauncherTexture g_type_art[12];
extern LauncherTexture g_pad;
extern LauncherTexture g_pad_analog;
extern LauncherTexture g_pad_digital;
extern LauncherTexture g_brand;
extern LauncherTexture g_wordmark;
extern LauncherTexture g_cart[5];
extern LauncherTexture g_verdict_ok;
extern LauncherTexture g_verdict_warn;
extern LauncherTexture g_verdict_bad;
extern LauncherTexture g_verdict_none;
extern LauncherTexture g_memcard;
