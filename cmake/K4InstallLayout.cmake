# Where an installation puts what the programs look for at run time, relative to the
# prefix (GNUInstallDirs): read by the build, which finds the manual from the module
# and from the programs, and by the install rules.
include(GNUInstallDirs)
# The manual (which F1 opens, found relative to the module or the program), its
# pictures and examples.
set(K4_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vekk4)
# The control module is private to the programs: hosts load it through its registration,
# never by its name, so it lives in a directory of its own and has no SONAME to keep.
set(K4_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/vekk4)
