# Writes the offline worker of a built page folder, naming every file it keeps
# with its size and SHA-256, and a build name made from them:
#   cmake -DPAGE_DIR=<folder with glowchain.html> -DTEMPLATE=<offline-worker.js> -P offline.cmake
# Run after every link of the page, and by the browser test on a changed page.
set(files glowchain.html glowchain.js glowchain.wasm glowchain.data glowchain.webmanifest
    glowchain-192.png glowchain-512.png glowchain-course.js glowchain-course.wasm)
set(entries "")
set(digests "")
set(total 0)
foreach(name IN LISTS files)
  if(NOT EXISTS "${PAGE_DIR}/${name}")
    message(FATAL_ERROR "offline worker: ${PAGE_DIR}/${name} is missing")
  endif()
  file(SHA256 "${PAGE_DIR}/${name}" digest)
  file(SIZE "${PAGE_DIR}/${name}" size)
  math(EXPR total "${total} + ${size}")
  string(APPEND entries "  ['${name}', '${digest}', ${size}],\n")
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 GLOWCHAIN_BUILD)
set(GLOWCHAIN_FILES "${entries}")
set(GLOWCHAIN_BYTES ${total})
configure_file("${TEMPLATE}" "${PAGE_DIR}/glowchain-sw.js" @ONLY)
