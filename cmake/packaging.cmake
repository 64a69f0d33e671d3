# The Debian package (scripts/package): both programs, the desktop entry, the
# icons and the .lec file type, installed under /usr. The libraries the
# binaries and their modules in lib/mirvane link (Poppler, FFmpeg) are found
# by dpkg-shlibdeps, which reads every ELF file the package holds; what they
# load at run time without linking is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mirvane developers")
set(CPACK_PACKAGE_CONTACT "Mirvane developers <mirvane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Records lectures: drawing on boards together with the microphone")
# Lines of at most 80 characters, as a package manager shows them.
set(CPACK_PACKAGE_DESCRIPTION
  "Mirvane records a lecture as drawing on up to 100 boards, every stroke\n"
  "stamped with the tenth of a second of sound it was made in. Lectures play\n"
  "back in sync, are corrected and extended, saved as .lec files and exported\n"
  "as movies. mirvane-cli works on lecture files without a window.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plugins and LAME (lamecalls.h) are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libmp3lame0")
# The sound server the program prefers; PortAudio reaches ALSA without it.
# Qt's own translations give the standard buttons and the window menu in the
# lecturer's language beside the program's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, libasound2-plugins, qt6-translations-l10n")

# Made at build time beside the programs: the manual pages from their --help,
# the icons as PNG for the desktops that draw no SVG, and the changelog as
# changelog.gz, the name of a package made by the program's own developers
# (a native one), not from a source package of Debian's. Without help2man
# and rsvg-convert (scripts/setup installs them) the programs still build,
# and the package lacks these.
set(package_files ${CMAKE_BINARY_DIR}/package)
find_program(HELP2MAN help2man)
find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip REQUIRED)
set(made)
if(HELP2MAN)
  foreach(program mirvane mirvane-cli)
    if(program STREQUAL mirvane)
      set(name "record lectures: drawing on boards together with the microphone")
    else()
      set(name "work on Mirvane lecture files without a window")
    endif()
    set(page ${package_files}/${program}.1.gz)
    # -n: the same bytes for the same program, whenever it is built.
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
      COMMAND ${HELP2MAN} --no-info --section=1 --name=${name} --output=${package_files}/${program}.1
              $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${package_files}/${program}.1
      DEPENDS ${program}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND made ${page})
    install(FILES ${page} DESTINATION share/man/man1)
  endforeach()
else()
  message(STATUS "help2man not found: the package will hold no manual pages")
endif()
if(RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    foreach(icon "mirvane.svg;apps;mirvane" "lecture.svg;mimetypes;application-x-mirvane-lecture")
      list(GET icon 0 svg)
      list(GET icon 1 context)
      list(GET icon 2 name)
      set(png ${package_files}/icons/${size}/${context}/${name}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}/icons/${size}/${context}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
                ${CMAKE_SOURCE_DIR}/resources/${svg}
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/${svg}
        VERBATIM)
      list(APPEND made ${png})
      install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/${context})
    endforeach()
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the package will hold the icons as SVG only")
endif()
set(changelog ${package_files}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/resources/debian/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/debian/changelog
  VERBATIM)
list(APPEND made ${changelog})
add_custom_target(package_files ALL DEPENDS ${made})
install(FILES ${changelog} ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION share/doc/mirvane)
install(FILES ${CMAKE_SOURCE_DIR}/resources/io.github.mirvane.Mirvane.metainfo.xml DESTINATION share/metainfo)
# What lintian reports and is not a fault here, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/mirvane.lintian-overrides DESTINATION share/lintian/overrides
  RENAME mirvane)

include(CPack)
