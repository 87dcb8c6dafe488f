# zaro_app: the start routine's process-wide values (folders, table-file
# defaults, pick-result register).
add_library(zaro_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pick_result.cpp
)
target_link_libraries(zaro_app PUBLIC zaro_util)
