// The panels and views of the neighbouring launcher services as this build
// carries them, as the window composes them: the dashboard's game and saves
// panels with the memory-card manager, the settings panels and the
// controller configuration view, the Mods page and the netplay views. Panels
// a console of this build never shows keep a small working form.
#pragma once

#include "launcher/shell/game_panel/card_manager.h"
#include "launcher/shell/game_panel/panels_cards.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/mods/mod_views.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/settings/settings_views.h"
