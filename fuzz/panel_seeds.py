#!/usr/bin/env python3
"""Writes fuzz/corpus/panel/: the site simulator's seeded replies and the live
game simulator's game, each with a UI state that opens another view (see
fuzz_panel.cpp for the layout). Run again after the simulators' seeds change:
  python3 fuzz/panel_seeds.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "sim"))
from live_sim import default_seed, game_document  # noqa: E402
from site_overlay import DEFAULTS  # noqa: E402

OUT = os.path.join(HERE, "corpus", "panel")


def state(tab=0, page=0, match=0, view=0, build=0, flags=0x18, more=0x11, header=0xFF, age=4, look=0x04,
          focus=0):
    return bytes([tab, page & 0xFF, match & 0xFF, view & 0xFF, build & 0xFF, flags, more, header, age, look, focus])


def replies(board=None, game=None, texts=("", "ana.discord", "Ana", "ana", "Sincronizat", "ana.discord", "")):
    parts = [
        {"ok": True, "players": DEFAULTS["board"] if board is None else board},
        {"ok": True, "championships": DEFAULTS["championships"]},
        {"ok": True, "matches": DEFAULTS["history"]["ana.discord"]},
        DEFAULTS["recommendations"]["kaisa"],
        game_document(default_seed(), 754.9) if game is None else game,
    ]
    return b"\0".join(json.dumps(p, ensure_ascii=False, separators=(",", ":")).encode() for p in parts) + b"\0" + \
        "\n".join(texts).encode()


def main():
    os.makedirs(OUT, exist_ok=True)
    extreme = [dict(DEFAULTS["board"][0], last10_wins=10 ** 17, last10_total=10 ** 17,
                    all_time_wins=2 ** 63 - 1, all_time_matches=3)]
    late = game_document(default_seed(), 754.9)
    late["gameData"]["gameTime"] = 1e300
    seeds = {
        "live-build": state(tab=0) + replies(),
        "live-scores": state(tab=0, view=1, page=1) + replies(),
        "live-focused": state(tab=0, focus=0x01 | (3 << 1)) + replies(),
        "live-collapsed": state(tab=0, flags=0x19) + replies(),
        "championship": state(tab=1) + replies(),
        "championship-random": state(tab=1, flags=0x58) + replies(
            texts=("Nu e nimeni în cameră.", "ana.discord", "Ana", "ana", "", "", "")),
        "last10": state(tab=2) + replies(),
        "overall-hovered": state(tab=3, header=0x11) + replies(
            texts=("", "ana.discord", "Ana", "ana", "", "", "Rabadon's Deathcap")),
        "profile": state(tab=4, flags=0x08, more=0x11) + replies(),
        "player-matches": state(tab=5, match=1) + replies(),
        "offline-refreshed": state(tab=2, more=0x53, look=0x0C) + replies(),
        "extreme-numbers": state(tab=3) + replies(board=extreme, game=late),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
