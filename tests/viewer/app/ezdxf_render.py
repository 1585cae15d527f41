"""Draws DXF files with ezdxf's drawing add-on (matplotlib) as PNG files.

ezdxf_render.py OUT_DIR FILE...: OUT_DIR/<file name>.png for each file ezdxf
reads; a file it cannot read is named on stderr and skipped.
"""
import logging
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf import recover  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402

logging.disable(logging.CRITICAL)

for source in sys.argv[2:]:
    target = sys.argv[1] + "/" + source.split("/")[-1] + ".png"
    try:
        doc, _ = recover.readfile(source)
        figure = plt.figure(dpi=100)
        axes = figure.add_axes([0, 0, 1, 1])
        Frontend(RenderContext(doc), MatplotlibBackend(axes)).draw_layout(doc.modelspace(), finalize=True)
        figure.savefig(target, dpi=100)
        plt.close(figure)
    except Exception as e:  # a file ezdxf refuses is left out of the comparison
        print("ezdxf cannot draw", source, type(e).__name__, file=sys.stderr)
