"""The two tables that the editor, the tests and these scripts share: the editor's children with
their bounds (editor/layout.txt) and the pictures with their sizes (resources/pictures.txt).
The build reads the same files (cmake/Tables.cmake)."""
import os
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYOUT_TABLE = os.path.join(ROOT, "editor", "layout.txt")
PICTURES_TABLE = os.path.join(ROOT, "resources", "pictures.txt")

Child = namedtuple("Child", "name bounds picture")


class Picture(namedtuple("Picture", "file width height frames faces format")):
    @property
    def frame(self):
        """(width, height) of one frame of a strip."""
        return self.width, self.height // self.frames

    @property
    def face(self):
        """(width, height) of one face of a pair."""
        return self.width // self.faces, self.height


def _rows(path, fields):
    with open(path) as f:
        for number, line in enumerate(f, 1):
            row = line.split()
            if not row or row[0].startswith("#"):
                continue
            if len(row) != fields:
                raise SystemExit(f"{path}:{number}: {len(row)} fields instead of {fields}")
            yield row


def children():
    """The editor's children by name, in the table's order: bounds (x, y, width, height) and the
    file of the picture each shows (None for the boxes)."""
    return {name: Child(name, tuple(int(v) for v in (x, y, w, h)), None if picture == "-" else picture)
            for name, x, y, w, h, picture in _rows(LAYOUT_TABLE, 6)}


def pictures():
    """The pictures by file name, in the table's order."""
    return {file: Picture(file, int(w), int(h), int(frames), int(faces), fmt)
            for file, w, h, frames, faces, fmt in _rows(PICTURES_TABLE, 6)}
