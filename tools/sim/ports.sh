# The fixed ports of the simulators that the local builds' origins name, in
# one place: cmake/settings.cmake reads them for the origins and the tests
# that run the real program, and the demo, the reliability harnesses and the
# footprint run source this file. (The live game's 2999 is the game's own.)
QV_SITE_SIM_PORT=47443
QV_DDRAGON_SIM_PORT=47444
