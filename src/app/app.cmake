# zaro_app: the process-wide values of the program (folders, table-file
# defaults, pick-result register, grid display defaults, the font factory).
add_library(zaro_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pick_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_win_font.cpp
)
target_link_libraries(zaro_app PUBLIC zaro_toolkit zaro_util)
