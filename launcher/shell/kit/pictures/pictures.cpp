/*
 * Zero-initialises the shared textures, so freeing one that was never loaded does nothing.
 */
#include "launcher/shell/kit/pictures/pictures.h"

LauncherTexture g_boxart{}, g_fixed_controller{}, g_type_art[12]{}, g_pad{}, g_pad_analog{},
    g_pad_digital{}, g_brand{}, g_wordmark{}, g_cart[5]{}, g_verdict_ok{}, g_verdict_warn{},
    g_verdict_bad{}, g_verdict_none{}, g_memcard{};
