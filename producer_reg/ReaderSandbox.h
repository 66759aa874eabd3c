// The workbook reader's confinement. Before it parses a byte of the workbook
// the reader (vln-wbread) gives up every right but the few the reading
// needs: reading its request (standard input) and its workbook (a descriptor
// the producer library opened for it), writing its answer (standard output
// and standard error), memory, and ending. A workbook that takes the parser
// over can then open no file (not gp.ini, not ~/.pgpass), no socket and no
// program, and touches no other process. Linux seccomp, through libseccomp;
// a refused call fails with EACCES.
#pragma once
#include <QString>

// Closes every descriptor but 0, 1, 2 and workbookFd, makes ready what
// FreeXL's text conversions load from files (the converters of every code
// page it knows stay loaded), and installs the filter. False with the reason
// when the system refuses any step; the reader must then not read.
bool EnterReaderSandbox(int workbookFd, QString* why);
