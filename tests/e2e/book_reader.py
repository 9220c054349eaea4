"""An independent reader of the book file format, written from the format description alone (it shares
no code with the program): a 32,768-entry index of little-endian cluster offsets, clusters of a count and
16-byte records (key, status, learn), the version word last."""
import struct

INDEX_ENTRIES = 32768
CLUSTERS_START = 4 * INDEX_ENTRIES
VERSION_WORD = (23 << 16) + 3


class BookFormatError(AssertionError):
    pass


def _check(condition, message):
    if not condition:
        raise BookFormatError(message)


def read_book(data):
    """Checks the layout and returns {slot: [(key, status, learn, record offset), ...]} and the version."""
    _check(len(data) >= CLUSTERS_START + 4, "shorter than index and version word")
    index = struct.unpack_from("<%dI" % INDEX_ENTRIES, data, 0)
    version = struct.unpack_from("<I", data, len(data) - 4)[0]
    clusters = {}
    position = CLUSTERS_START
    for slot, offset in enumerate(index):
        if struct.unpack("<i", struct.pack("<I", offset))[0] <= 0:
            continue
        # Clusters tile the file in ascending slot order, each right after the one before.
        _check(offset == position, "slot %d: cluster at %d, expected %d" % (slot, offset, position))
        count = struct.unpack_from("<I", data, offset)[0]
        records = []
        at = offset + 4
        for _ in range(count):
            _check(at + 16 <= len(data) - 4, "slot %d: record beyond the clusters" % slot)
            key, status = struct.unpack_from("<QI", data, at)
            learn = struct.unpack_from("<f", data, at + 12)[0]
            _check(key >> 49 == slot, "slot %d: key %016x of another slot" % (slot, key))
            if records:
                _check(key > records[-1][0], "slot %d: keys not ascending" % slot)
            records.append((key, status, learn, at))
            at += 16
        clusters[slot] = records
        position = at
    _check(position == len(data) - 4, "clusters end at %d, version word at %d" % (position, len(data) - 4))
    return clusters, version


def all_records(clusters):
    return [r for slot in sorted(clusters) for r in clusters[slot]]
