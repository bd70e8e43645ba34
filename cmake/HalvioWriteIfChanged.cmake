# halvio_write_if_changed(<file> <text> [<changed-variable>])
# Writes the text to the file only when the file does not hold it already, so that a
# re-configure leaves the file's time stamp (and whatever depends on it) alone. Sets
# <changed-variable>, when given, to TRUE when the file was written.
function(halvio_write_if_changed file text)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  set(changed FALSE)
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
    set(changed TRUE)
  endif()
  if(ARGC GREATER 2)
    set(${ARGV2} ${changed} PARENT_SCOPE)
  endif()
endfunction()
