# The version both programs, the web page and the Python module report: set here and nowhere else.
# The program's own version, which its screens and files print ("PELORANTIS 1.0"):
set(PELORANTIS_VERSION 1.0)
# The version of the scripting interface (the batch tool's options and outputs, the Python module,
# the JSON and CSV they give): its major number changes when a script written for the one before
# may break. docs/results.md lists the changes.
set(PELORANTIS_INTERFACE_VERSION 2.0.0)
