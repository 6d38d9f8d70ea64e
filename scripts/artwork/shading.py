"""Height-field lighting shared by knobs, buttons, screws and panels.

One light from the upper left, slightly in front: every raised part gets a
bright upper-left edge, a dark lower-right edge and a specular glint, so all
pictures read as lit from the same place.
"""
import numpy as np

LIGHT = np.array([-0.42, -0.72, 1.0])
LIGHT = LIGHT / np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0.0, 0.0, 1.0])
HALF = HALF / np.linalg.norm(HALF)


def bevel(t, width):
    """Quarter-round profile: 0 at the edge (t = 0), 1 once t >= width."""
    s = np.clip(t / width, 0.0, 1.0)
    return np.sqrt(np.clip(1.0 - (1.0 - s) ** 2, 0.0, 1.0))


def normals(height, step):
    """Unit normals of a height field sampled every `step` pixels."""
    gy, gx = np.gradient(height, step)
    n = np.stack([-gx, -gy, np.ones_like(height)], axis=-1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def light(height, step, albedo, ambient=0.38, diffuse=0.62, specular=0.3, shininess=28.0):
    """Lit colour of a height field with the given albedo (h, w, 3) or tuple.

    A flat surface keeps its albedo; slopes facing the light get brighter,
    slopes facing away darker, and the glint is added on top.
    """
    n = normals(height, step)
    ndl = np.clip(n @ LIGHT, 0.0, 1.0)
    flat = ambient + diffuse * LIGHT[2]
    shade = (ambient + diffuse * ndl) / flat
    ndh = np.clip(n @ HALF, 0.0, 1.0)
    glint = specular * ndh ** shininess
    albedo = np.asarray(albedo, np.float32)
    return albedo * shade[..., None] + glint[..., None]
