# What `cmake --install` puts beside the programs, pages and completions, and the Debian
# package `cpack -G DEB` makes of the same tree.

# Who answers for the package, and where the project lives. The project has no public host
# yet: the address is the one its history is written under, in the reserved .invalid domain,
# so that no stranger's mailbox or site stands in for it.
set(PC98_MAINTAINER "pc98 tools <dev@pc98.invalid>")
set(PC98_HOMEPAGE "https://pc98.invalid/pc98tools/")

# share/doc/pc98tools: the user's README, the copyright and changelog in Debian's forms, the
# pack formats, the portable decoder's sources to copy into a game, the tools' own READMEs and
# the examples with the starter project.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n < ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES packaging/copyright ${changelog} docs/formats.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/README.installed.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES embed/pc98pack.h embed/pc98pack.c DESTINATION ${CMAKE_INSTALL_DOCDIR}/embed)
install(FILES embed/example/packshow.c DESTINATION ${CMAKE_INSTALL_DOCDIR}/embed/example)
install(FILES tools/picvu/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/picvu)
install(FILES tools/rozpack/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/rozpack)
install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (the package's) also drops the compiler's notes, as Debian's own
# packages do.
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program tov melvar picvu tovdump rozpack tovpal pc98disk)
      execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PC98_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PC98_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC-9821 graphics and sound pack tools on an emulated PC-9821")
# One line of the control file each; CPack indents them.
set(CPACK_PACKAGE_DESCRIPTION "\
tov builds graphics packs from build scripts and pictures, melvar lists sound
packs and plays them through the beeper, the SSG or the 86 board, picvu draws
PNG, GIF, BMP, MAG, MAKI01, Pi and PIC pictures on the 640 x 480 screen,
tovdump lists graphics packs and writes their records as PNG or MAG pictures,
tovpal gives a set of pictures one shared palette, rozpack makes and extracts
sound packs, and pc98disk moves files in and out of PC-98 disk images. The
MS-DOS programs run on an emulated PC-9821, with real sound and pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture loader opens giflib and the colour quantiser when a picture first needs them,
# where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgif7, libimagequant0")
# tovdump's sheet draws Japanese titles with a Japanese font, and falls back to ASCII without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
include(CPack)
