"""Where a Python module goes under an install prefix, by this interpreter's own scheme, and whether
the interpreter looks there: two lines, the directory and "yes" or "no".

Debian's Python keeps its own modules in dist-packages (/usr) and looks for local ones in
/usr/local/lib/python3.X/dist-packages; any other prefix takes the standard scheme, whose
site-packages under ~/.local is the user's site."""
import os
import site
import sys
import sysconfig

prefix = os.path.normpath(os.path.expanduser(sys.argv[1]))
schemes = sysconfig.get_scheme_names()
if prefix == "/usr" and "deb_system" in schemes:
    path = sysconfig.get_path("platlib", "deb_system", {"base": "/usr", "platbase": "/usr"})
elif prefix == "/usr/local" and "posix_local" in schemes:
    path = sysconfig.get_path("platlib", "posix_local", {"base": "/usr", "platbase": "/usr"})
else:
    path = sysconfig.get_path("platlib", "posix_prefix", {"base": prefix, "platbase": prefix})
looked = [os.path.normpath(p) for p in sys.path if p]
if site.ENABLE_USER_SITE:
    looked.append(os.path.normpath(site.getusersitepackages()))
print(path)
print("yes" if os.path.normpath(path) in looked else "no")
