# The Arch PKGBUILD's pkgdesc is the summary of debian/control's Description,
# where the description is written (cmake/Description.cmake); the CPack
# packages are made from it, and DebianPackage.ControlFieldsDescribeThisRelease
# compares the .deb's.
#
#   cmake -DSOURCE_DIR=DIR -P packaging_description.cmake
include("${SOURCE_DIR}/cmake/Description.cmake")
sysglint_description(description)
file(STRINGS "${SOURCE_DIR}/packaging/arch/PKGBUILD" pkgdesc REGEX "^pkgdesc=")
set(want "pkgdesc='${description_SUMMARY}'")
if(NOT pkgdesc STREQUAL want)
    message(FATAL_ERROR "packaging/arch/PKGBUILD has ${pkgdesc}; debian/control's Description gives ${want}")
endif()
message(STATUS "packaging/arch/PKGBUILD: ${pkgdesc}, as debian/control's Description")
