# The machine's sound hardware (library pc98_sound, which needs nothing else) and the host's
# sound path (pc98_audio: the mixer and its sinks, which only a program that sounds links).
# Included from the platform's CMakeLists.txt.
# GLOBAL: the tests and benchmarks link pc98_audio from other directories.
# In the browser the page is the sound device and chooses the sinks (web/host/), with libsoxr
# built for WebAssembly by scripts/web.sh.
if(EMSCRIPTEN)
  pkg_check_modules(PC98_AUDIO_LIBS REQUIRED IMPORTED_TARGET GLOBAL soxr)
else()
  pkg_check_modules(PC98_AUDIO_LIBS REQUIRED IMPORTED_TARGET GLOBAL alsa soxr sndfile)
endif()

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH PC98_SOUND_DIR)  # platform/
# Headers by their folder from the repository root: "platform/host/audio/mixer.h".
cmake_path(GET PC98_SOUND_DIR PARENT_PATH PC98_SOUND_ROOT)

add_library(pc98_sound STATIC
  ${PC98_SOUND_DIR}/machine/sound_chip/sound_chip.cpp
  ${PC98_SOUND_DIR}/machine/pcm86/pcm86.cpp
  ${PC98_SOUND_DIR}/machine/speaker/speaker.cpp
)
target_include_directories(pc98_sound PUBLIC ${PC98_SOUND_ROOT})

add_library(pc98_audio STATIC
  ${PC98_SOUND_DIR}/host/audio/mixer_channel.cpp
  ${PC98_SOUND_DIR}/host/audio/step_channel.cpp
  ${PC98_SOUND_DIR}/host/audio/stream_channel.cpp
  ${PC98_SOUND_DIR}/host/audio/mixer.cpp
  ${PC98_SOUND_DIR}/host/audio/mixed_output.cpp
)
if(NOT EMSCRIPTEN)
  target_sources(pc98_audio PRIVATE
    ${PC98_SOUND_DIR}/host/audio/wav_sink.cpp
    ${PC98_SOUND_DIR}/host/audio/alsa_sink.cpp
    ${PC98_SOUND_DIR}/host/audio/open_audio_sink.cpp)
endif()
target_link_libraries(pc98_audio PUBLIC pc98_sound PkgConfig::PC98_AUDIO_LIBS)
