# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The time of the commit a source tarball was made from, in seconds since
# 1970. git archive fills it in (export-subst in .gitattributes); in a git
# checkout it stays as written and the time comes from git itself.
set(ZELMO_ARCHIVE_COMMIT_TIME "$Format:%ct$")
