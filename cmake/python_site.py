"""Where a Python package goes under an install prefix, by the scheme of the interpreter that will
import it, and whether that interpreter looks there: two lines, the directory and "yes" or "no",
and a third with a notice when there is something to say.

Debian's Python keeps its own modules in dist-packages (/usr) and looks for local ones in
/usr/local/lib/python3.X/dist-packages; a virtual environment (a prefix with pyvenv.cfg) is asked
itself, as its interpreter imports from its own site-packages; any other prefix takes the standard
scheme, whose site-packages under ~/.local is the user's site."""
import json
import os
import site
import subprocess
import sys
import sysconfig

ASK = """import json, site, sys, sysconfig
looked = [p for p in sys.path if p]
if site.ENABLE_USER_SITE:
    looked.append(site.getusersitepackages())
print(json.dumps({"path": sysconfig.get_path("platlib"), "looked": looked,
                  "suffix": sysconfig.get_config_var("EXT_SUFFIX"), "version": sys.version.split()[0]}))"""


def looked_here():
    looked = [p for p in sys.path if p]
    if site.ENABLE_USER_SITE:
        looked.append(site.getusersitepackages())
    return looked


def answer(path, looked, notice=None):
    print(path)
    print("yes" if os.path.normpath(path) in {os.path.normpath(p) for p in looked} else "no")
    if notice:
        print(notice)


prefix = os.path.normpath(os.path.expanduser(sys.argv[1]))
schemes = sysconfig.get_scheme_names()
interpreter = os.path.join(prefix, "bin", "python3")
if os.path.isfile(os.path.join(prefix, "pyvenv.cfg")) and os.access(interpreter, os.X_OK):
    found = json.loads(subprocess.run([interpreter, "-c", ASK], check=True, capture_output=True, text=True,
                                      cwd="/").stdout)
    ours = sysconfig.get_config_var("EXT_SUFFIX")
    notice = None
    if found["suffix"] != ours:
        notice = (f"the Python of {prefix} is {found['version']}, and pelorantis is built for "
                  f"{sys.version.split()[0]}: configure with -DPython_EXECUTABLE={interpreter} to use it there")
    answer(found["path"], found["looked"], notice)
elif prefix == "/usr" and "deb_system" in schemes:
    answer(sysconfig.get_path("platlib", "deb_system", {"base": "/usr", "platbase": "/usr"}), looked_here())
elif prefix == "/usr/local" and "posix_local" in schemes:
    answer(sysconfig.get_path("platlib", "posix_local", {"base": "/usr", "platbase": "/usr"}), looked_here())
else:
    answer(sysconfig.get_path("platlib", "posix_prefix", {"base": prefix, "platbase": prefix}), looked_here())
