# The machine's timing and interrupt chips, each pure (no machine, no host): library pc98_chips.
# Included from platform/CMakeLists.txt.
set(PC98_CHIPS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(pc98_chips STATIC
  ${PC98_CHIPS_DIR}/scheduler/scheduler.cpp
  ${PC98_CHIPS_DIR}/pic/pic8259.cpp
  ${PC98_CHIPS_DIR}/pic/interrupt_controllers.cpp
  ${PC98_CHIPS_DIR}/pit/counter.cpp
  ${PC98_CHIPS_DIR}/pit/interval_timer.cpp
  ${PC98_CHIPS_DIR}/system_port/system_port.cpp
  ${PC98_CHIPS_DIR}/vertical_retrace/vertical_retrace.cpp
  ${PC98_CHIPS_DIR}/keyboard/scan_codes.cpp
  ${PC98_CHIPS_DIR}/keyboard/keyboard.cpp
  ${PC98_CHIPS_DIR}/keyboard/key_script.cpp
  ${PC98_CHIPS_DIR}/keyboard/scripted_keys.cpp
  ${PC98_CHIPS_DIR}/keyboard/terminal_key_decoder.cpp
)
# Headers by their folder from the repository root: "platform/machine/pic/pic8259.h".
cmake_path(GET PC98_CHIPS_DIR PARENT_PATH PC98_CHIPS_PLATFORM)
cmake_path(GET PC98_CHIPS_PLATFORM PARENT_PATH PC98_CHIPS_ROOT)
target_include_directories(pc98_chips PUBLIC ${PC98_CHIPS_ROOT})
