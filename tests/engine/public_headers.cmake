# Fails when a public header of the engine names SDL, pugixml or libcurl: an include of theirs, or one
# of their types (SDL_Something, pugi::something), declared or used. Run as
#   cmake -DHEADERS=engine/include/eng -P tests/engine/public_headers.cmake
file(GLOB headers ${HEADERS}/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers in ${HEADERS}")
endif()
set(found "")
foreach(h ${headers})
  file(STRINGS ${h} lines REGEX "#[ \t]*include[ \t]*[<\"](SDL|pugixml|curl/)|(^|[^A-Za-z0-9_])(SDL_[A-Za-z0-9_]+|pugi::|CURL[A-Za-z0-9_]*|curl_[a-z_]+)")
  get_filename_component(name ${h} NAME)
  foreach(l ${lines})
    string(APPEND found "  ${name}: ${l}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "public engine headers name the platform:\n${found}")
endif()
