# Writes SHA256SUMS at the top of an installed package (its last install rule): one
# line per other file, "<sha256>  <path>" with / between folders, sorted by path, as
# sha256sum -c reads it.
# OMBRIX_ROOT=the installed package's top folder
file(GLOB_RECURSE files RELATIVE "${OMBRIX_ROOT}" "${OMBRIX_ROOT}/*")
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(lines "")
foreach(file ${files})
  file(SHA256 "${OMBRIX_ROOT}/${file}" sum)
  string(APPEND lines "${sum}  ${file}\n")
endforeach()
file(WRITE "${OMBRIX_ROOT}/SHA256SUMS" "${lines}")
list(LENGTH files count)
message(STATUS "SHA256SUMS: ${count} files")
