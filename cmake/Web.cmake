# The WebAssembly build (emcmake, driven by tools/build-web.sh): the libraries come from
# DRAVIK_WEB_DEPS (SDL2 and its add-ons built for WebAssembly from Debian's sources) and
# DRAVIK_WEB_HEADERS (copies of the header-only libraries), never from the host's /usr.
set(DRAVIK_WEB_DEPS "" CACHE PATH "Prefix of SDL2, freetype and the SDL add-ons built for WebAssembly")
set(DRAVIK_WEB_HEADERS "" CACHE PATH "Folder with the header-only libraries (nlohmann, CLI, tweeny)")
set(DRAVIK_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "The font the page ships")
if(NOT DRAVIK_WEB_DEPS OR NOT DRAVIK_WEB_HEADERS)
  message(FATAL_ERROR "the web build needs DRAVIK_WEB_DEPS and DRAVIK_WEB_HEADERS: use tools/build-web.sh")
endif()

# The game reports bad data by exceptions inside its components; emscripten turns them off by default.
# WebAssembly's own exceptions, not emscripten's JavaScript ones: those route every call that may
# throw through JavaScript, and made a frame's game side nearly twice as slow and the module larger.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# libc++ 13 has only <experimental/coroutine>, which the compatibility header takes on purpose.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(Threads::Threads INTERFACE IMPORTED)
foreach(lib nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${DRAVIK_WEB_HEADERS})
endforeach()
set(TWEENY_INCLUDE_DIR ${DRAVIK_WEB_HEADERS} CACHE PATH "" FORCE)

# Linked by path: -lSDL2 would make emscripten fetch its own port.
foreach(pair "SDL2::SDL2;SDL2" "SDL2_image::SDL2_image;SDL2_image" "SDL2_ttf::SDL2_ttf;SDL2_ttf"
             "SDL2_mixer::SDL2_mixer;SDL2_mixer")
  list(GET pair 0 target)
  list(GET pair 1 file)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${DRAVIK_WEB_DEPS}/lib/lib${file}.a
    INTERFACE_INCLUDE_DIRECTORIES "${DRAVIK_WEB_DEPS}/include/SDL2;${DRAVIK_WEB_DEPS}/include")
endforeach()
set_property(TARGET SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer
  APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
set_property(TARGET SDL2_ttf::SDL2_ttf APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${DRAVIK_WEB_DEPS}/lib/libfreetype.a)

# dravik.js, dravik.wasm and dravik.data: the game, and the content and font packed for the page.
function(dravik_web_target target)
  set(funcs ${CMAKE_CURRENT_BINARY_DIR}/web-runtime-helpers.json)
  file(WRITE ${funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    # SDL's audio and event code calls these runtime helpers from its inline JavaScript.
    # (Named from a file: a "$" on the command line would reach the shell.)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_dravik_game_time,_dravik_frame,_dravik_set_hidden,_dravik_point_of,_dravik_options,_dravik_frame_stats
    -sEXPORTED_RUNTIME_METHODS=ccall,FS,addRunDependency,removeRunDependency
    "SHELL:--exclude-file *.md" "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/scripts"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${DRAVIK_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
endfunction()
