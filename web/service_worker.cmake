# Writes the service worker for the built page: the SHA-256 of each file, and a
# version made from all of them, so that any change to any file is a new worker.
#     cmake -DTEMPLATE=sw.js -DSITE=<folder> -DOUTPUT=<folder>/sw.js -DFILES="a;b" -P service_worker.cmake
set(entries)
set(all)
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} hash)
  list(APPEND entries "\"${name}\":\"${hash}\"")
  string(APPEND all ${hash})
endforeach()
list(JOIN entries "," entries)
set(RESIST_PAGE_FILES "{${entries}}")
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 RESIST_PAGE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
