# SPDX-License-Identifier: Apache-2.0
"""The options of qorv-convert that make a table, as each slice's run is given them."""


def table_options(args, first=True):
    """The options of qorv-convert that make a table; a slice after the first writes neither the
    header line nor the byte order mark, which the first slice's part holds."""
    if args.table is None:
        return []
    options = ["--table", args.table, "--map", args.map or ""]
    if args.trim:
        options += ["--trim", args.trim]
    encoding = args.encoding
    if encoding == "utf-8-bom" and not first:
        encoding = "utf-8"
    if encoding:
        options += ["--encoding", encoding]
    if args.no_header or not first:
        options += ["--no-header"]
    if args.json_numbers:
        options += ["--json-numbers", args.json_numbers]
    return options
