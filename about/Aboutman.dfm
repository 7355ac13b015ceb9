object frmAboutMan: TfrmAboutMan
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'About...'
  ClientHeight = 302
  ClientWidth = 344
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  object Panel1: TPanel
    Left = 12
    Top = 4
    Width = 317
    Height = 257
    BevelInner = bvRaised
    BevelOuter = bvLowered
    Color = clBtnFace
    TabOrder = 0
    object imgBack: TImage
      Left = 8
      Top = 52
      Width = 300
      Height = 200
      AutoSize = True
      Picture.Name = 'aboutback.bmp'
      Visible = False
    end
    object Image2: TImage
      Left = 12
      Top = 12
      Width = 32
      Height = 32
      AutoSize = True
      Picture.Name = 'emblem.bmp'
    end
    object Label1: TLabel
      Left = 112
      Top = 20
      Width = 113
      Height = 15
      Caption = 'Ａｂｏｕｔ 情報'
      Font.Charset = SHIFTJIS_CHARSET
      Font.Color = clWindowText
      Font.Height = -15
      Font.Name = 'ＭＳ Ｐゴシック'
      Font.Style = [fsBold, fsItalic]
    end
    object pbxView: TPaintBox
      Left = 8
      Top = 52
      Width = 300
      Height = 200
    end
  end
  object Button1: TButton
    Left = 120
    Top = 268
    Width = 101
    Height = 25
    Caption = 'OK'
    Cancel = True
    Default = True
    TabOrder = 1
    OnClick = Button1Click
  end
  object Memo1: TMemo
    Left = 20
    Top = 224
    Width = 301
    Height = 29
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -15
    Font.Name = 'ＭＳ ゴシック'
    Font.Style = [fsItalic]
    Lines.Strings = (
      ''
      ''
      ''
      ''
      ''
      ''
      ''
      ''
      ''
      ''
      ''
      '             ヴェルノア'
      ''
      '           改造プログラム'
      ''
      '            Version 1.00'
      ''
      '         Copyright (C) 2026'
      '                 .'
      '        saveedit 開発チーム'
      ''
      '')
    TabOrder = 2
    Visible = False
  end
  object Timer1: TTimer
    Enabled = False
    OnTimer = Timer1Timer
  end
end
