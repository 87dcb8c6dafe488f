#!/usr/bin/python3
"""Interop helper for the engine's tests, using Debian's python3-dbfread and python3-dbf.

read PATH   prints each record of PATH (read by dbfread) as one line of JSON
write PATH  writes a table with python3-dbf: C, N, D, L and M fields, 3 records
"""
import datetime
import json
import sys


def read(path):
    import dbfread
    table = dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict", load=True)
    for record in table.records:
        out = {}
        for key, value in record.items():
            if isinstance(value, (datetime.date, datetime.datetime)):
                value = value.isoformat()
            out[key] = value
        print(json.dumps(out, ensure_ascii=False, sort_keys=True))


def write(path, kind="vfp"):
    import dbf
    table = dbf.Table(path, "NAME C(20); AMOUNT N(10,2); DAY D; FLAG L; NOTES M", codepage="cp1252",
                      dbf_type=kind)
    table.open(dbf.READ_WRITE)
    table.append(("uno", 1.5, datetime.date(2024, 2, 29), True, "primera nota"))
    table.append(("dos", -20.25, None, False, "x" * 1000))
    table.append(("tres", 0, datetime.date(1999, 12, 31), None, ""))
    table.close()


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](*sys.argv[2:])
