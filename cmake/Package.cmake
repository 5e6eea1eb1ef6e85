# SPDX-License-Identifier: GPL-2.0-or-later
# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` puts
# under /usr. Depends: the libraries the programs link (dpkg-shlibdeps), the libraries the
# program opens by name when it first needs them (shlibdeps cannot see those: listed here,
# and scripts/package.sh checks the list against the names in the binary). The General MIDI
# soundfont is only recommended: the music plays on the card's FM chip unless the soundfont
# is chosen, and then a missing one is named. The fonts qglyph reads by default are only
# recommended too: Debian does not let a package depend on X font packages.
set(CPACK_PACKAGE_NAME quorvex-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the quorvex-setup developers")
set(CPACK_PACKAGE_CONTACT "quorvex-setup developers <quorvex-setup@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "install a DOS game from its floppies and set up its sound card")
set(CPACK_PACKAGE_DESCRIPTION
    "The installation and sound-setup program of a Traditional-Chinese DOS game
delivered on three floppies, running on an emulated PC: its 640x480 16-colour
screen with its own Big5 lettering, the installer that copies the game from
the three-disk set onto a hard disk, and the sound setup that writes the
game's settings and plays test tunes through a software synthesizer. It runs
in a window or headless with a run script, and brings a demo machine and
qdiskset, a tool to make, check and unpack disk sets.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its programs are no games themselves (nothing in /usr/games): filed with the emulators.
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libasound2, libwayland-client0, libfluidsynth3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "timgm6mb-soundfont | sf2-soundfont-gm, xfonts-intl-chinese, xfonts-base")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
include(CPack)
