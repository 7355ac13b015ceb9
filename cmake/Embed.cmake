# saveedit_embed(TARGET target NAME symbol FILES files...)
# Compiles files into TARGET as byte arrays. The generated header
# "embedded/<symbol>.h" declares
#   std::string_view <symbol>(std::string_view fileName);
# which gives a file's bytes by its base name (empty when unknown).
function(saveedit_embed)
  cmake_parse_arguments(ARG "" "TARGET;NAME" "FILES" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/embedded)
  set(header ${out_dir}/embedded/${ARG_NAME}.h)
  set(source ${out_dir}/${ARG_NAME}.cpp)
  set(inputs)
  foreach(f IN LISTS ARG_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND inputs ${abs})
  endforeach()
  # The list must reach the script as one argument.
  string(REPLACE ";" "$<SEMICOLON>" inputs_arg "${inputs}")
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DNAME=${ARG_NAME} -DHEADER=${header} -DSOURCE=${source}
            "-DINPUTS=${inputs_arg}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding ${ARG_NAME}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${source} ${header})
  target_include_directories(${ARG_TARGET} PUBLIC ${out_dir})
endfunction()
