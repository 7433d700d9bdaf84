# A build in batches of sources (CMAKE_UNITY_BUILD, as CI builds: each batch compiles the
# headers its files share once, about half the work) cannot put these files in a batch: each
# has names of its own that another file of its target also has. Paths from the top folder;
# the game's build and the browser's (web/) both use the list.
set(HALVO_SEPARATE_SOURCES
  apps/halvo-sim/main.cpp
  apps/halvo-sim/published.cpp
  apps/halvo-sim/run.cpp
  apps/halvo-sim/slots.cpp
  server/publish_checks.cpp
  server/sqlite_stage_db.cpp
  server/stage_server.cpp
  src/assets/art_robot.cpp
  src/shell/publish_panel.cpp
  src/shell/slot_panel.cpp
  src/shell/stage_cards.cpp
  src/shell/stage_select.cpp
  src/shell/user_stages_screen.cpp
  tests/sim/monsters_test.cpp
  tests/tools/install_test.cpp
  tools/bake/draw_effects.cpp
  tools/bake/draw_interface.cpp
  tools/bake/draw_menu.cpp
  tools/bake/draw_pieces.cpp
  tools/bake/icon_writer.cpp
  tools/bake/preview.cpp
  tools/bake/sprite_render.cpp
)
