# Run at install time, included by the install scripts: `work`, a new folder
# of this install's own under PIXORA_BINARY_DIR/packaging for the files it
# makes before placing them (packagings may run side by side on one build
# tree). The including script removes it when done.
string(RANDOM LENGTH 12 run)
set(work ${PIXORA_BINARY_DIR}/packaging/install-${run})
file(MAKE_DIRECTORY ${work})
