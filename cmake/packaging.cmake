# The Debian package (scripts/package): both programs, the desktop entry, the
# icons and the .lec file type, installed under /usr. The libraries the
# binaries and their modules in lib/mirvane link (Poppler, FFmpeg) are found
# by dpkg-shlibdeps, which reads every ELF file the package holds; what they
# load at run time without linking is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mirvane developers")
set(CPACK_PACKAGE_CONTACT "The Mirvane developers <mirvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Records lectures: drawing on boards together with the microphone")
set(CPACK_PACKAGE_DESCRIPTION
  "Mirvane records a lecture as drawing on up to 100 boards, every stroke stamped with the tenth\n"
  "of a second of sound it was made in. Lectures play back in sync, are corrected and extended,\n"
  "saved as .lec files and exported as movies. mirvane-cli works on lecture files without a window.")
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, libasound2-plugins")
include(CPack)
