"""Makes sure the scripts run under a Python that has numpy and PIL."""
import os
import sys


def use_python_with_numpy_and_pil():
    """Re-runs the current script under Debian's python3 when the one found first on PATH
    lacks numpy or PIL (Debian's has both)."""
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        raise
