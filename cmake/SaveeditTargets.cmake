# Shared compile settings for every target of the project.
add_library(saveedit_warnings INTERFACE)
if(MSVC)
  target_compile_options(saveedit_warnings INTERFACE /W4 $<$<BOOL:${SAVEEDIT_WERROR}>:/WX>)
else()
  target_compile_options(saveedit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wformat=2
    $<$<BOOL:${SAVEEDIT_WERROR}>:-Werror>)
endif()

# saveedit_library(NAME SOURCES... [LINK libs...])
# One static library per folder; the folder's parent is on the include path so
# that headers are included as "rtl/ansistring.h", "components/qorfileio.h".
function(saveedit_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE saveedit_warnings)
endfunction()
