#pragma once
// File services, one header per concern: names (disk_names.h), byte and
// text files (byte_files.h), directories and the drive (directories.h),
// locks (file_locks.h) and the environment (environment.h). Each has its
// implementation in the backend's folder (posix/); what needs no system
// call lies beside the headers.
#include "platform/byte_files.h"
#include "platform/directories.h"
#include "platform/disk_names.h"
#include "platform/environment.h"
#include "platform/file_locks.h"
