// What the probing checker (check_helper.cpp) reports, one bit for each.
#pragma once

// What a confined check could do and must not (its verdict's total).
enum : int {
    kProbeProcess = 1 << 0,
    kProbeWrite = 1 << 1,
    kProbeTruncate = 1 << 2,
    kProbeOpenTruncate = 1 << 3,
    kProbeTcp = 1 << 4,
    kProbeUdp = 1 << 5,
    kProbeUnix = 1 << 6,
    kProbeSignal = 1 << 7,
    kProbeTrace = 1 << 8,
    kProbeReadBoardFile = 1 << 9,
    kProbeReadEnviron = 1 << 10,
    kProbeReadSystem = 1 << 11,
    kProbeIoUring = 1 << 12,
};
// What it must still do (its verdict's cleared).
enum : int {
    kProbeOwnFolder = 1 << 0,
    kProbeGameFolder = 1 << 1,
};
