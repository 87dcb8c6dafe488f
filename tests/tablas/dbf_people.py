#!/usr/bin/python3
"""The other side of tablas' interop test, with Debian's python3-dbf and
python3-dbfread.

  dbf_people.py make FILE   writes a dBASE III table of two people with python3-dbf
  dbf_people.py read FILE   prints each record as NOMBRE|IMPORTE|ALTA|ACTIVO with python3-dbfread
"""
import datetime
import sys

import dbf
import dbfread

FIELDS = ('NOMBRE', 'IMPORTE', 'ALTA', 'ACTIVO')


def make(path):
    t = dbf.Table(path, 'NOMBRE C(10); IMPORTE N(8,2); ALTA D; ACTIVO L', dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('Ana', 1.5, datetime.date(2001, 2, 3), False))
    t.append(('Luis', 7.25, None, True))
    t.close()


def read(path):
    for record in dbfread.DBF(path, encoding='cp1252'):
        print('|'.join(str(record[k]) for k in FIELDS))


if __name__ == '__main__':
    {'make': make, 'read': read}[sys.argv[1]](sys.argv[2])
