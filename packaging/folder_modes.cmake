# Run by cpack once it has installed the packages' files in its staging
# folder, before it packs them (CPACK_PRE_BUILD_SCRIPTS). cpack makes some
# folders there under the umask (drwx------ under umask 077), and packs the
# modes it finds: every folder is made rwxr-xr-x, as Debian's are, so that
# the package is sound and the same under any umask.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
