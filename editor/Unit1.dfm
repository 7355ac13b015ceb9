object Form1: TForm1
  BorderStyle = bsSizeable
  Caption = 'ヴェルノア'
  Width = 547
  Height = 377
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poScreenCenter
  AllowDropFiles = True
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnDropFiles = FormDropFiles
  object RadioGroup1: TRadioGroup
    Left = 16
    Top = 8
    Width = 353
    Height = 41
    Caption = 'セーブデータ番号'
    Columns = 8
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    Items.Strings = (
      '１'
      '２'
      '３'
      '４'
      '５'
      '６'
      '７'
      '８')
    TabOrder = 0
    OnClick = RadioGroup1Click
  end
  object Panel1: TPanel
    Left = 16
    Top = 64
    Width = 353
    Height = 257
    Caption = 'ファイルを読み込んで下さい'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 9
  end
  object TabControl1: TTabControl
    Left = 16
    Top = 64
    Width = 353
    Height = 257
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    MultiLine = True
    Tabs.Strings = (
      'ザンベルク'
      'ミルダ'
      'エルシア'
      'タリム'
      'フェネラ'
      'ロザナ'
      'ガレス'
      'ユラン')
    TabIndex = 0
    TabOrder = 1
    OnChange = TabControl1Change
    object Label1: TLabel
      Left = 56
      Top = 56
      Width = 50
      Height = 15
      Caption = 'Ｌｅｖｅｌ'
    end
    object Label2: TLabel
      Left = 56
      Top = 88
      Width = 72
      Height = 15
      Caption = 'Ｖｉｔａｌｉｔｙ'
    end
    object Label3: TLabel
      Left = 56
      Top = 120
      Width = 30
      Height = 15
      Caption = 'Ａｔｔ'
    end
    object Label4: TLabel
      Left = 56
      Top = 152
      Width = 30
      Height = 15
      Caption = 'Ｄｅｆ'
    end
    object Label5: TLabel
      Left = 56
      Top = 184
      Width = 30
      Height = 15
      Caption = 'Ｄｅｘ'
    end
    object Label6: TLabel
      Left = 56
      Top = 216
      Width = 34
      Height = 15
      Caption = 'Ｍｏｖ'
    end
    object Label7: TLabel
      Left = 208
      Top = 88
      Width = 21
      Height = 21
      Caption = '／'
      Font.Charset = SHIFTJIS_CHARSET
      Font.Color = clBlack
      Font.Height = -21
      Font.Name = 'ＭＳ Ｐゴシック'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Edit1: TEdit
      Left = 136
      Top = 56
      Width = 57
      Height = 23
      TabOrder = 0
      Text = '0'
      Hint = '0～3'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit1Exit
    end
    object Edit2: TEdit
      Left = 136
      Top = 88
      Width = 57
      Height = 23
      TabOrder = 1
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
    object Edit3: TEdit
      Left = 240
      Top = 88
      Width = 57
      Height = 23
      TabOrder = 2
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
    object Edit4: TEdit
      Left = 136
      Top = 120
      Width = 57
      Height = 23
      TabOrder = 3
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
    object Edit5: TEdit
      Left = 136
      Top = 152
      Width = 57
      Height = 23
      TabOrder = 4
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
    object Edit6: TEdit
      Left = 136
      Top = 184
      Width = 57
      Height = 23
      TabOrder = 5
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
    object Edit7: TEdit
      Left = 136
      Top = 216
      Width = 57
      Height = 23
      TabOrder = 6
      Text = '0'
      Hint = '0～99'
      ShowHint = True
      OnChange = EditChange
      OnExit = Edit2Exit
    end
  end
  object Button1: TButton
    Left = 384
    Top = 16
    Width = 137
    Height = 25
    Caption = 'ファイル読み込み'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    ShortCut = 'Ctrl+O'
    TabOrder = 2
    HeldByRefusal = False
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 384
    Top = 56
    Width = 137
    Height = 25
    Caption = 'クリアー'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    HeldByRefusal = False
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 384
    Top = 96
    Width = 137
    Height = 25
    Caption = 'ファイル書き込み'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    ShortCut = 'Ctrl+S'
    TabOrder = 4
    OnClick = Button3Click
  end
  object Button4: TButton
    Left = 384
    Top = 136
    Width = 137
    Height = 25
    Caption = 'Ｈｅｌｐ'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    ShortCut = 'F1'
    TabOrder = 5
    HeldByRefusal = False
    OnClick = Button4Click
  end
  object Button5: TButton
    Left = 384
    Top = 176
    Width = 137
    Height = 25
    Caption = 'Ａｂｏｕｔ．．．'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    HeldByRefusal = False
    OnClick = Button5Click
  end
  object Button6: TButton
    Left = 384
    Top = 216
    Width = 137
    Height = 25
    Caption = '終了'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    HeldByRefusal = False
    OnClick = Button6Click
  end
  object Button7: TButton
    Left = 384
    Top = 256
    Width = 137
    Height = 25
    Caption = '履歴...'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -15
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    ShortCut = 'Ctrl+H'
    TabOrder = 8
    HeldByRefusal = False
    OnClick = Button7Click
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 331
    Width = 539
    Height = 19
    Panels = <
      item
        Width = 500
      end>
    SimplePanel = False
    SizeGrip = True
    TabOrder = 10
  end
  object OpenDialog1: TOpenDialog
    Filter = 'セーブデータ（SAVEDATA.DAT）|savedata.dat'
  end
  object QorBackUpFile1: TQorBackUpFile
  end
  object QorFileDump1: TQorFileDump
  end
  object FileWatcher1: TFileWatcher
    QuietTime = 250
    MaxDelay = 2000
    OnChange = FileWatcher1Change
  end
end
