# The package pelorantis: the compiled module _pelorantis and, beside it, the stub __init__.pyi and
# py.typed, which is how type checkers find the stub of an installed package (PEP 561).
from ._pelorantis import *  # noqa: F403 (the names of its __all__)
from ._pelorantis import __all__, __doc__, __version__  # noqa: F401
