#!/usr/bin/env python3
"""Builds a synthetic 2 MiB cartridge image for whole-program runs.

The image carries no byte of the real cartridge. It holds what the native
game needs to get through start-up into its main flow:
  - the vectors (stack $FFFFFDC0, reset $000200, vertical blank handler);
  - the start-up table at $00028E with the hardware addresses the reset
    routine writes through, so its bus-grant poll ends at once;
  - the sound driver (tools/cart/z80_sound_driver.py) at $025576, which the
    game's load routine copies into Z80 RAM, so the mailbox finds the
    driver's streaming target word and never waits;
  - no stand-in for any game routine (every one the run reaches is
    native); the only 68000 code of its own is the exception handlers
    and the handler of the list entry that the interval screen's list names;
  - the opening record of the score line's text at $01B7E4, so the
    inline append behind it returns to the routine that follows;
  - for the field-picture choice, one picture in both of its picture tables
    (category 0, selector 0, as zero-filled team data give);
  - what the native front end reads: its VDP layout blocks, its inline
    texts (their length words, spaces for characters), and pictures of one
    cell without tiles wherever its start-up and restart sequences, its
    screen set-up and its screen scripts draw;
  - the sounds and the music (tools/cart/score.py): the sequencer's tables,
    the FM instruments, the DAC's samples and a sequence for every sound
    number, the music numbers' tunes looping, so that the driver keeps the
    five FM channels and the DAC busy from the first start of the main flow
    on;
  - what the native set-up menu reads: its inline texts and value lists,
    the limits of its settings (28 teams), the clock words, the 28 league
    teams' data and the pictures it draws, so a run can start a game from it;
  - short screen scripts (a picture or frame 0, then an end byte) for the
    script engine's start, idle, random and frame-loop scripts, so that
    no step runs on through the image looking for an end byte;
  - what the native controller set-up screen reads: its inline texts and
    the pad picture, so a Start press ends it;
  - what the native interval screen before the game reads: its inline
    texts, the list-menu service's inline texts and a list of one entry
    at $01999E, so a Start press on the list ends the screen;
  - every inline record behind the game's text, append and banner calls
    (records of spaces as long as the stretch up to the routine behind
    them), its inline VDP set-up blocks, and pictures of one cell for the
    field scene and the season screens;
  - the pre-game sequence's layout, the places of its drawings, its
    pictures (the banner, the call of the coin toss, the outcomes, the
    spinning coin), its prompts and the kick-off choice list's entries;
  - the text interpreter's nine commands, the two sides' kick-off choice
    list, the players' behaviour handlers, the ball-state handlers, the
    field strip's row painters and shade table, the banner kinds, an empty
    scenery list and the field's plane rows, so that a game runs from the
    kick-off choice into live play;
  - pictures with a tile and colours of their own, and colours for the
    field scene and the teams, so that every screen shows its own picture;
  - the pad step's routine pairs behind its calls, so that pads play the
    players and the between-play controller assignment gives them theirs;
  - the plays: both sides' entry lists, the entry table, the entries'
    layouts, behaviour runs and personnel, and both teams' players,
    so that the kick-off's fixed entries lay both sides out and the play
    starts;
  - the eight directions: their vectors and run vectors, the speed
    limits, the pad's direction table and the vector-to-direction table;
  - small code of the image's own where the game leaves code behind inline
    data to the interpreter (the rules' continuations), each returning as
    the game expects;
  - the battery RAM declaration of the header (odd bytes, $200001 to
    $203FFF), so that the season kept there lasts from run to run;
  - the league: ten schedules in which every team plays each round, the
    computer's points and the teams' ratings, the teams' groups, the
    standings' group titles, the round screen's bracket titles, the bracket
    screen's texts and name places, and the two season notices of the
    set-up menu with the image's own code behind each, so that a season
    runs from its first round to the final;
  - the field's sprites: the frame bank (players in eight facings and
    every pose, the ball, its shadow, the markers, the goal posts and the
    pylons), the animation table, the tile counts of the sprite sizes, the
    set-up tables of the field objects and the markers, the end-zone props,
    the marker numbers' glyphs, the perspective table, the team palettes
    and the field scene's VDP layout, so that the players show on the
    field in live play;
  - the field's ground: the stripe kinds, the row patterns and the row
    masks of the tile strip (grass, a line every ten yards, end zones in
    the first team's colour);
  - the lettering: the one-cell, tall and large fonts with the large
    characters' width table, the selection screen's panel sheet of large
    digits and small pictures, the colour maps behind the font loads, a
    few words in the texts that name teams, groups and rounds, and the
    set-up menu's selection bar, so that the text routines draw readable
    letters and digits;
  - the field scene's display pictures (the gauge, the substitute display,
    the timed picture, the period indicator), the clocks' places and their
    digits;
  - what the game reads after a period's last whistle and in the pause
    menu: the period texts of the end-of-period banner, the interval
    screen's list after the game, the pause menu's list and the image's
    own code behind the menu, and the record the controller set-up screen
    prints after the set-up menu's hidden button sequence, so that a game
    ends at the set-up menu again, goes into its extra period when tied,
    and comes back from the pause menu;
  - the presentation after a final won on the pads: its VDP layout words,
    its two pictures and the image's own code behind the layout words (the
    game leaves it to the interpreter), so that the screen shows in the
    winner's colours and Start on a pad ends it;
  - the pause menu's backdrop: the field picture it draws (60 x 28 cells),
    the box frame that the list menus and banner panels draw their boxes
    from, the identity colour maps behind the frame's seven loads, and the
    image's own code behind the menu that gives the field its colours back
    and has the field picture rebuilt;
  - zero-filled graphics, text and data tables (a zero count or an empty
    string wherever the game reads one);
  - the last four bytes set so that the image's CRC-32 is the build's
    expected constant.

usage: make_synthetic_cart.py OUTPUT.bin --crc XXXXXXXX

The image is made by the modules beside this one, a module a screen or
subsystem; build() calls them in the order their data are laid down.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from champion import champion_presentation  # noqa: E402
from controller import controller_screen, controller_screen_layout  # noqa: E402
from field import backdrop, field_tables, ground  # noqa: E402
from field_play import field_play  # noqa: E402
from fonts import banner_screen_texts, lettering  # noqa: E402
from front_end import front_end, scripts_and_sounds  # noqa: E402
from image import Image  # noqa: E402
from menus import after_the_game, interval_screen, team_slot_page  # noqa: E402
from pause_menu import pause_menu_layout  # noqa: E402
from plays import plays  # noqa: E402
from pregame import pregame_sequence  # noqa: E402
from record_page import season_pages  # noqa: E402
from rules import rules  # noqa: E402
from scenes import scenes  # noqa: E402
from score import score  # noqa: E402
from season import bracket_screen_layout, league, season  # noqa: E402
from selection import (  # noqa: E402
    cursor_sprites, game_situation_places, selection_rebuild, selection_screen_layout)
from setup_menu import setup_menu, setup_menu_layout  # noqa: E402
from sprites import clock_pictures, sprites  # noqa: E402
from standings import standings_screen  # noqa: E402
from start_up import start_up  # noqa: E402
from texts import SHORT_PERIODS_TEXT, inline_records  # noqa: E402

# What tests/e2e/run_dispatch_miss.py takes from here besides the command line.
__all__ = ['Image', 'SHORT_PERIODS_TEXT', 'build', 'main']


def build(crc):
    """The image, its CRC-32 forced to crc: each screen's and subsystem's data
    laid down in this order (some fill records that earlier ones laid out)."""
    img = Image()
    start_up(img)
    season(img)
    front_end(img)
    setup_menu(img)
    scripts_and_sounds(img)
    score(img)
    controller_screen(img)
    interval_screen(img)
    inline_records(img)
    rules(img)
    field_play(img)
    scenes(img)
    field_tables(img)
    league(img)
    season_pages(img)
    plays(img)
    sprites(img)
    clock_pictures(img)
    ground(img)
    backdrop(img)
    after_the_game(img)
    lettering(img)
    banner_screen_texts(img)
    setup_menu_layout(img)
    pause_menu_layout(img)
    selection_screen_layout(img)
    game_situation_places(img)
    cursor_sprites(img)
    selection_rebuild(img)
    team_slot_page(img)
    controller_screen_layout(img)
    standings_screen(img)
    bracket_screen_layout(img)
    champion_presentation(img)
    pregame_sequence(img)

    img.forge_crc(crc)
    return bytes(img.data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('output')
    parser.add_argument('--crc', required=True, help='expected CRC-32, 8 hexadecimal digits')
    args = parser.parse_args(argv[1:])
    if len(args.crc) != 8 or any(c not in '0123456789abcdefABCDEF' for c in args.crc):
        parser.error('--crc needs exactly 8 hexadecimal digits, got %r' % args.crc)
    data = build(int(args.crc, 16))
    tmp = args.output + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
