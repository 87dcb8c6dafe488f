# zaro_app: the process-wide values of the program (folders, table-file
# defaults, pick-result register, grid display defaults, the font factory).
add_library(zaro_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pick_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_win_font.cpp
)
target_link_libraries(zaro_app PUBLIC zaro_toolkit zaro_util)

# zaro_start: the start routine, above the calculator.
add_library(zaro_start STATIC ${CMAKE_CURRENT_LIST_DIR}/start.cpp)
target_link_libraries(zaro_start PUBLIC zaro_app zaro_calc zaro_layout zaro_params zaro_dbf zaro_resources)
