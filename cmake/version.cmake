# The version both programs, the web page and the Python module report: set here and nowhere else.
set(PELORANTIS_VERSION 1.0)
