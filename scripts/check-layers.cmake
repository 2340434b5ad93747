# Reports every #include in src/ that reaches outside its folder's layer.
#
#   cmake -DLAYERS=<build>/layers.cmake -P scripts/check-layers.cmake
#
# (ctest runs it as the test "layers"). The layers come from the build's link
# graph, which the build writes to <build>/layers.cmake: a folder may include
# its own headers, those of the folders whose libraries it links, and the Qt
# modules it links. The compiler holds the same rule for what it compiles;
# this also reads the headers no source of their own library includes, and
# says in one list what is wrong.
cmake_minimum_required(VERSION 3.25)

if(NOT LAYERS OR NOT EXISTS "${LAYERS}")
  message(FATAL_ERROR "check-layers: pass -DLAYERS=<build>/layers.cmake (written by configuring)")
endif()
include("${LAYERS}")
set(src "${VANTELO_SOURCE_DIR}/src")

# The Qt module whose header folder holds a bare header name (<QWidget>,
# <qdrawutil.h>); empty when none does.
function(qt_module_of name out)
  set(${out} "" PARENT_SCOPE)
  foreach(module ${VANTELO_QT_MODULES})
    if(VANTELO_QT_DIR_${module} AND EXISTS "${VANTELO_QT_DIR_${module}}/${name}")
      set(${out} ${module} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
list(SORT files)
set(problems 0)
set(includes 0)
foreach(file ${files})
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder IN_LIST VANTELO_FOLDERS)
    message("src/${file}: src/${folder}/ is the folder of no library in CMakeLists.txt")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  set(sees "${VANTELO_SEES_${folder}}")
  set(qt "${VANTELO_QT_${folder}}")
  string(REPLACE ";" ", " sees_text "${sees}")
  string(REPLACE ";" ", " qt_text "${qt}")
  set(where "${folder} (${VANTELO_TARGET_${folder}}) sees ${sees_text}; Qt ${qt_text}")

  file(STRINGS "${src}/${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    math(EXPR includes "${includes} + 1")
    set(quote "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(quote STREQUAL "<")
      set(at "src/${file}:${number}: #include <${name}>")
    else()
      set(at "src/${file}:${number}: #include \"${name}\"")
    endif()
    set(problem "")
    get_filename_component(dir "${name}" DIRECTORY)
    if(name MATCHES "(^|/)\\.\\.?/")
      set(problem "climbs out of its folder; write <folder>/<name>")
    elseif(dir IN_LIST VANTELO_FOLDERS)
      if(NOT dir IN_LIST sees)
        set(problem "${dir}/ is not in its layer: ${where}")
      endif()
    elseif(name MATCHES "^Qt([A-Za-z]+)(/|$)" AND CMAKE_MATCH_1 IN_LIST VANTELO_QT_MODULES)
      if(NOT CMAKE_MATCH_1 IN_LIST qt)
        set(problem "Qt${CMAKE_MATCH_1} is not in its layer: ${where}")
      endif()
    elseif(quote STREQUAL "\"")
      # Quoted: a header of src/ spelled with its folder, or one of its own
      # folder by its bare name.
      if(dir STREQUAL "" AND EXISTS "${src}/${folder}/${name}")
      elseif(EXISTS "${src}/${dir}")
        set(problem "src/${dir}/ is the folder of no library; write the header's own folder")
      else()
        set(problem "is no header of src/; write <folder>/<name>")
      endif()
    elseif(dir STREQUAL "" AND name MATCHES "^[Qq]")
      qt_module_of("${name}" module)
      if(module AND NOT module IN_LIST qt)
        set(problem "a header of Qt${module}, which is not in its layer: ${where}")
      endif()
    endif()
    if(problem)
      message("${at}: ${problem}")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(problems GREATER 0)
  message(FATAL_ERROR "check-layers: ${problems} include(s) outside their layer "
                      "(${count} files of src/ read). The layers are the links of "
                      "CMakeLists.txt; see the layers in README.md.")
endif()
message("check-layers: ${count} files of src/, ${includes} includes, each within its layer")
