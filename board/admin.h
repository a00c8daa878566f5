// glowchain-board admin ...: moderation, the audit log and backups, run by an
// operator against the store a board serves from (while it serves).
#pragma once

// args: what follows "admin" on the command line; the process's exit status.
int RunAdmin(int argc, char** argv);
